#pragma once
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tovira::test {

// One value that must never reach the console, with the name a failure shows.
struct Secret {
    QString what;
    QString value;
};

// Records every console line while alive, with the debug lines of the program's own categories
// turned on, so that a line only a diagnostic build would print is looked at too.
class SecretWatch {
public:
    SecretWatch() {
        lines().clear();
        previous() = qInstallMessageHandler(&SecretWatch::record);
        QLoggingCategory::setFilterRules(QStringLiteral("tovira.*=true"));
    }
    ~SecretWatch() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous());
    }
    SecretWatch(const SecretWatch &) = delete;
    SecretWatch &operator=(const SecretWatch &) = delete;

    // Lines of the program's own categories; the local back office's are not the program's.
    qsizetype programLines() const {
        qsizetype count = 0;
        for (const Line &line : lines())
            if (line.category.startsWith(QLatin1String("tovira.")) &&
                !line.category.startsWith(QLatin1String("tovira.backoffice")))
                ++count;
        return count;
    }

    // "what: line" for every line that holds a secret's value, the value itself blanked out so
    // that the failure report does not spread it further.
    QStringList leaks(const QList<Secret> &secrets) const {
        QStringList found;
        for (const Line &line : lines())
            for (const Secret &secret : secrets)
                if (!secret.value.isEmpty() && line.text.contains(secret.value))
                    found << secret.what + QStringLiteral(": ") +
                                 QString(line.text).replace(secret.value, QStringLiteral("<secret>"));
        return found;
    }

private:
    struct Line {
        QString category;
        QString text;
    };
    static QList<Line> &lines() {
        static QList<Line> recorded;
        return recorded;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        lines().append({QString::fromLatin1(context.category ? context.category : ""), message});
        if (previous())
            previous()(type, context, message);
    }
};

} // namespace tovira::test
