#include "platform/terminalAppChannel.h"

namespace tovira {

QCoro::Task<ChannelResult> TerminalAppChannel::startTerminalApp(const QString &terminalToken) {
    return invokeMethod(terminalApp::startTerminalApp, {{QStringLiteral("terminalToken"), terminalToken}});
}

QCoro::Task<ChannelResult>
TerminalAppChannel::checkTapXPhoneApp(const std::optional<QString> &connectionToken) {
    return invokeMethod(terminalApp::checkTapXPhoneApp,
                        {{QStringLiteral("connectionToken"), connectionToken}});
}

QCoro::Task<ChannelResult>
TerminalAppChannel::startTapXPhoneApp(const QString &terminalToken,
                                      const std::optional<QString> &connectionToken) {
    return invokeMethod(terminalApp::startTapXPhoneApp,
                        {{QStringLiteral("terminalToken"), terminalToken},
                         {QStringLiteral("connectionToken"), connectionToken}});
}

QCoro::Task<ChannelResult> FakeTerminalAppChannel::invokeMethod(QString method, ChannelArguments arguments) {
    calls.append({std::move(method), std::move(arguments)});
    co_return failure ? ChannelResult::failure(*failure) : ChannelResult::success();
}

} // namespace tovira
