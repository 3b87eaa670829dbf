#include "screenState.h"
#include "navigator.h"

namespace tovira {

ScreenState::ScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

void ScreenState::back() {
    m_context.navigator.pop();
}

} // namespace tovira
