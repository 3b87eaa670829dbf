/*
 * Routes the bytes of each operation: a failure is returned, an open job collects them, and
 * otherwise they are delivered as a job of their own. `m_job` holding a value, even an empty one,
 * is what marks a transaction as open. Rendering happens in the public call itself, before any
 * waiting, so call order sets the order within a job.
 */
#include "platform/printer/jobPrinter.h"

namespace tovira {

QCoro::Task<PrintResult> JobPrinter::issue(Rendered rendered) {
    // A failed operation adds nothing but leaves the transaction open with what it gathered
    // before.
    if (!rendered.failure.isEmpty())
        co_return PrintResult::failed(rendered.failure);
    if (m_job) {
        m_job->append(rendered.bytes);
        co_return PrintResult::done();
    }
    // Outside a transaction the operation is a job of its own.
    if (rendered.bytes.isEmpty()) {
        jobClosed();
        co_return PrintResult::done();
    }
    co_return co_await deliverJob(std::move(rendered.bytes));
}

QCoro::Task<PrintResult> JobPrinter::deliverJob(QByteArray body) {
    // Done before the wait, so that operations rendered while delivery is under way start from the
    // default modes.
    jobClosed();
    co_return co_await deliver(jobStart() + body);
}

QCoro::Task<PrintResult> JobPrinter::beginTransaction() {
    // Beginning again while a job is open drops the bytes gathered so far.
    m_job = QByteArray();
    jobClosed();
    co_return PrintResult::done();
}

QCoro::Task<PrintResult> JobPrinter::endTransaction() {
    if (!m_job)
        co_return PrintResult::failed(QStringLiteral("no print job is open"));
    QByteArray body = std::move(*m_job);
    // A moved-from optional still holds a value; without the reset the transaction would stay
    // open. It is closed even if delivery then fails.
    m_job.reset();
    co_return co_await deliverJob(std::move(body));
}

QCoro::Task<PrintResult> JobPrinter::initialise() {
    return issue(renderInitialise());
}

QCoro::Task<PrintResult> JobPrinter::setAlignment(PrintAlignment alignment) {
    return issue(renderAlignment(alignment));
}

QCoro::Task<PrintResult> JobPrinter::printText(QString text) {
    return issue(renderText(text));
}

QCoro::Task<PrintResult> JobPrinter::printRow(QList<PrintColumn> columns) {
    return issue(renderRow(columns));
}

QCoro::Task<PrintResult> JobPrinter::printQrCode(QString payload) {
    return issue(renderQrCode(payload));
}

QCoro::Task<PrintResult> JobPrinter::separatorLine() {
    return issue(renderSeparator());
}

QCoro::Task<PrintResult> JobPrinter::lineWrap(int lines) {
    // The upper limit keeps the count within the single byte the feed command has for it.
    if (lines < 0 || lines > 255)
        return issue(Rendered::failed(QStringLiteral("line wrap takes 0 to 255 lines, not %1").arg(lines)));
    return issue(renderFeed(lines));
}

QCoro::Task<PrintResult> JobPrinter::boldOn() {
    return issue(renderBold(true));
}

QCoro::Task<PrintResult> JobPrinter::boldOff() {
    return issue(renderBold(false));
}

QCoro::Task<PrintResult> JobPrinter::cut() {
    return issue(renderCut());
}

QCoro::Task<PrintResult> JobPrinter::openDrawer(DrawerPin pin) {
    return issue(renderDrawerKick(pin));
}

} // namespace tovira
