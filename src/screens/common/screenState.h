#pragma once
#include "common/appContext.h"
#include "platform/navigator.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The part every screen state shares: the program's context and the way back.
class ScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
public:
    explicit ScreenState(AppContext &context, QObject *parent = nullptr);

    AppContext &context() const { return m_context; }

    // The title bar's back arrow: leaves the screen without an answer. A screen that must ask first
    // overrides it.
    Q_INVOKABLE virtual void back();

    // Whether the screen has closed (or is closing): it answers nothing more.
    bool closed() const { return m_closed; }

signals:
    // The state changed and the view redraws; the NOTIFY signal of the screens' properties.
    void changed();

protected:
    // Closes the screen with `answer` (nothing: back), once. A second tap while the screen is
    // leaving would otherwise close the screen below it too.
    void close(ScreenResult answer);

private:
    AppContext &m_context;
    bool m_closed = false;
};

} // namespace tovira
