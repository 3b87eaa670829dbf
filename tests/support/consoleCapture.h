/*
 * Swaps in a Qt message handler for the life of an object, stores the text of each message and
 * hands it on to the handler that was there before. The list and the saved handler are shared
 * statics, because Qt takes a plain function pointer that carries no object. Keep one instance
 * alive at a time: a second would save record() as its own predecessor, and record() would then
 * call itself without end.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tovira::test {

// Records every console message (qDebug/qInfo/qWarning...) while alive and still passes it on.
class ConsoleCapture {
public:
    ConsoleCapture() {
        // The list outlives each object, so messages of an earlier capture must go before the
        // handler starts adding new ones.
        lines().clear();
        previous() = qInstallMessageHandler(&ConsoleCapture::record);
    }
    ~ConsoleCapture() { qInstallMessageHandler(previous()); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList captured() const { return lines(); }
    bool anyContains(const QString &text) const {
        for (const QString &line : lines())
            if (line.contains(text))
                return true;
        return false;
    }

private:
    static QStringList &lines() {
        static QStringList recorded;
        return recorded;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        lines().append(message);
        if (previous())
            previous()(type, context, message);
    }
};

} // namespace tovira::test
