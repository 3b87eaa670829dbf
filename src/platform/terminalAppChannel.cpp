/*
 * Builds the named arguments of the calls that start or check the acquiring apps and hands them to
 * the virtual invokeMethod(), which a subclass carries out. The fake records those calls, answers
 * from its two switches, and can emit hostCalled with an invoice found in its own record.
 */
#include "platform/terminalAppChannel.h"

namespace tovira {

// Not a coroutine: the arguments are copied into the map before the task is returned, so the
// caller's strings need not outlive this call.
QCoro::Task<ChannelResult> TerminalAppChannel::startTerminalApp(const QString &terminalToken,
                                                                const QString &invoice) {
    return invokeMethod(terminalApp::startTerminalApp, {{QStringLiteral("terminalToken"), terminalToken},
                                                        {terminalApp::invoiceArgument, invoice}});
}

QCoro::Task<ChannelResult>
TerminalAppChannel::checkTapXPhoneApp(const std::optional<QString> &connectionToken) {
    // An absent token is still passed on as a null value rather than left out.
    return invokeMethod(terminalApp::checkTapXPhoneApp,
                        {{QStringLiteral("connectionToken"), connectionToken}});
}

QCoro::Task<ChannelResult>
TerminalAppChannel::startTapXPhoneApp(const QString &terminalToken,
                                      const std::optional<QString> &connectionToken, const QString &invoice) {
    return invokeMethod(terminalApp::startTapXPhoneApp, {{QStringLiteral("terminalToken"), terminalToken},
                                                         {QStringLiteral("connectionToken"), connectionToken},
                                                         {terminalApp::invoiceArgument, invoice}});
}

namespace {
QString lostReplyMessage() {
    return QStringLiteral("Сервіс еквайрингу не відповів");
}
} // namespace

QCoro::Task<ChannelResult> FakeTerminalAppChannel::invokeMethod(QString method, ChannelArguments arguments) {
    calls.append({std::move(method), std::move(arguments)});
    // A set failure wins over repliesLost; it leaves mayHaveStarted() false, while a lost reply
    // makes it true.
    if (failure)
        co_return ChannelResult::failure(*failure);
    co_return repliesLost ? ChannelResult::unknown(lostReplyMessage()) : ChannelResult::success();
}

QString FakeTerminalAppChannel::lastInvoice() const {
    // Newest first, passing over calls without an invoice, such as checkTapXPhoneApp.
    for (auto call = calls.crbegin(); call != calls.crend(); ++call)
        if (const auto invoice = call->arguments.value(terminalApp::invoiceArgument))
            return *invoice;
    return {};
}

void FakeTerminalAppChannel::playHostCall(const QString &method, const QString &argument,
                                          const std::optional<QString> &invoice) {
    // An invoice given as "" is kept and names none; the recorded one replaces just nullopt.
    emit hostCalled(method, argument, invoice.value_or(lastInvoice()));
}

} // namespace tovira
