/*
 * Searches the visual tree depth first for an item by name, and turns an item's size into the
 * scene point that the click helper passes to QTest.
 */
#include "support/quickItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tovira::test {

QQuickItem *findItem(QQuickItem *root, const QString &objectName) {
    // A null root ends here too and comes back as nullptr.
    if (!root || root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

QPoint centreOf(const QQuickItem &item) {
    // A 100 by 41 item gives the local point (50, 20.5); rounding comes only after the mapping.
    return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
}

void clickCentre(QQuickWindow *window, const QQuickItem &item) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
}

} // namespace tovira::test
