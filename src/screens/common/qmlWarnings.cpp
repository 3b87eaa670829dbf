/*
 * Hooks Qt's message handler for the lifetime of an object. The constructor installs `collect` and
 * empties the shared list, `collect` forwards each message to the handler it replaced, and the
 * destructor puts that handler back.
 */
#include "common/qmlWarnings.h"

namespace tovira {

namespace {

// A message handler is process-wide, so the collected messages are too.
QStringList collected;
QtMessageHandler passOn = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Warning, critical and fatal messages pass this filter.
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/qt/qml/Tovira/")))
        collected.append(message);
    if (passOn)
        passOn(type, context, message);
}

} // namespace

QmlWarnings::QmlWarnings()
    : m_previous(qInstallMessageHandler(collect)) {
    passOn = m_previous;
    collected.clear();
}

QmlWarnings::~QmlWarnings() {
    qInstallMessageHandler(m_previous);
    passOn = nullptr;
}

const QStringList &QmlWarnings::messages() const {
    return collected;
}

void QmlWarnings::clear() {
    collected.clear();
}

} // namespace tovira
