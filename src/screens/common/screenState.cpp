/*
 * Both ways out meet in close(), which raises m_closed before it pops, so the navigator is asked
 * to pop only once.
 */
#include "common/screenState.h"
#include "platform/navigator.h"

#include <utility>

namespace tovira {

ScreenState::ScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

void ScreenState::back() {
    close(std::nullopt);
}

void ScreenState::close(ScreenResult answer) {
    if (std::exchange(m_closed, true))
        return;
    m_context.navigator.pop(std::move(answer));
}

} // namespace tovira
