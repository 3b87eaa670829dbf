#pragma once
#include <QStringList>
#include <QtGlobal>

namespace tovira {

// While it lives, collects the warnings and errors that name a file of the Tovira module: QML
// reports binding, type and loading errors that way. Messages still reach the console.
class QmlWarnings {
public:
    QmlWarnings();
    ~QmlWarnings();
    QmlWarnings(const QmlWarnings &) = delete;
    QmlWarnings &operator=(const QmlWarnings &) = delete;

    const QStringList &messages() const;
    void clear();

private:
    QtMessageHandler m_previous;
};

} // namespace tovira
