#pragma once
// Shared by the printer tests: a link that keeps the jobs instead of sending them.
#include "platform/printer/escPosPrinter.h"
#include "printer/escPosTestDecoder.h"

#include <QCoroTask>
#include <memory>

namespace printertest {

class CapturingLink final : public tovira::PrinterLink {
public:
    explicit CapturingLink(QList<QByteArray> *jobs)
        : m_jobs(jobs) {}
    QCoro::Task<tovira::PrintResult> send(QByteArray job) override {
        m_jobs->append(job);
        co_return tovira::PrintResult::done();
    }
    QString describe() const override { return QStringLiteral("capture"); }

private:
    QList<QByteArray> *m_jobs;
};

// An ESC/POS printer whose jobs land in `jobs`.
struct CapturedPrinter {
    explicit CapturedPrinter(const tovira::PrinterProfile &profile)
        : printer(profile, std::make_unique<CapturingLink>(&jobs)) {}
    DecodedJob lastJob() const { return TestDecoder::decode(jobs.value(jobs.size() - 1)); }

    QList<QByteArray> jobs;
    tovira::EscPosPrinter printer;
};

inline tovira::PrinterProfile profileNamed(const QString &name) {
    const auto profile = tovira::findPrinterProfile(name);
    return profile ? *profile : tovira::PrinterProfile{};
}

// A profile of the given width and code page, as a table entry would read.
inline tovira::PrinterProfile customProfile(int columns, tovira::CodePage page, int pageNumber,
                                            bool nativeQr = true) {
    tovira::PrinterProfile profile;
    profile.name = QStringLiteral("custom");
    profile.columns = columns;
    profile.dotsPerLine = columns == 32 ? 384 : 576;
    profile.codePage = page;
    profile.codePageNumber = pageNumber;
    profile.nativeQr = nativeQr;
    return profile;
}

inline bool ok(QCoro::Task<tovira::PrintResult> task) {
    return QCoro::waitFor(std::move(task)).ok();
}

} // namespace printertest
