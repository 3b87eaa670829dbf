#pragma once
#include <QPoint>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace tovira::test {

// The item called `objectName` at or below `root` in the visual tree, or nullptr. Delegates,
// popups and pushed screens hang in the visual tree only, so the object tree would miss them.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// The centre of `item` in its window's coordinates.
QPoint centreOf(const QQuickItem &item);

// A left click at the centre of `item`, as a cashier's tap.
void clickCentre(QQuickWindow *window, const QQuickItem &item);

} // namespace tovira::test
