#include "complete/completeActivityState.h"

#include "common/printCheck.h"
#include "common/saleSeams.h"
#include "config/config.h"
#include "config/saleInProgress.h"
#include "platform/preferences.h"
#include "settings/settings.h"
#include "text/numberText.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QImage>
#include <QPointer>

namespace tovira {

QString pngDataUrl(const QString &base64) {
    if (base64.isEmpty())
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1());
    QImage picture;
    if (!decoded || !picture.loadFromData(*decoded, "PNG"))
        return QString();
    return QStringLiteral("data:image/png;base64,") + base64;
}

CompleteActivityState::CompleteActivityState(AppContext &context, const CompleteArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_args(args)
    , m_qrSource(pngDataUrl(args.check.local_link_qr_base64)) {
    if (context.receipt && movesCash(args.check))
        openDrawerForCash();
}

bool CompleteActivityState::movesCash(const Check &check) {
    for (const Payment &payment : check.payments) {
        const std::optional<qint64> cents = num::cents(payment.value);
        if (payment.pay_code == 0 && cents && *cents > 0)
            return true;
    }
    return false;
}

namespace {

QString printerTitle() {
    return QStringLiteral("Принтер");
}

QString drawerNotOpened(const QString &reason) {
    return QStringLiteral("Скриньку не відкрито: ") + reason;
}

} // namespace

QCoro::Task<> CompleteActivityState::openDrawerForCash() {
    const QPointer<CompleteActivityState> self(this);
    const PrintResult kicked = co_await context().receipt->openDrawer();
    if (self && !kicked.ok())
        oneButtonDialog(context().dialogs, this, printerTitle(), drawerNotOpened(kicked.reason()));
}

QString CompleteActivityState::paidText() const {
    return QStringLiteral("Сплачено\n") + m_args.sale.value(QStringLiteral("total")) + u' ' +
           SaleInProgress::currencyLabel;
}

QString CompleteActivityState::changeText() const {
    const QString change = m_args.sale.value(QStringLiteral("change"));
    const std::optional<qint64> cents = num::cents(change);
    return cents && *cents > 0 ? QStringLiteral("Решта\n ") + change : QString();
}

bool CompleteActivityState::canPrint() const {
    const Preferences *prefs = context().config.prefs();
    return !context().settings.printer.isEmpty() || (prefs && prefs->getBool(prefKeys::printBinded));
}

void CompleteActivityState::viewCheck() {
    if (!m_args.check.local_link.isEmpty())
        launchURL(context().urlLauncher, m_args.check.local_link);
}

void CompleteActivityState::printReceipt() {
    if (!canPrint() || m_printing)
        return;
    if (context().receipt)
        print();
    else // the device says it prints, but this till has no printer set up: the cashier is told so
        printCheck(nullptr, m_args.check, QString(), context().dialogs, this);
}

QCoro::Task<> CompleteActivityState::print() {
    const QPointer<CompleteActivityState> self(this);
    m_printing = true;
    emit changed();
    co_await context().receipt->printReceipt(m_args.check);
    if (!self)
        co_return;
    m_printing = false;
    emit changed();
}

void CompleteActivityState::newCheck() {
    // Already cleared when the check was issued; cleared again in case anything came in since.
    context().config.clearCart();
    // The fresh dashboard takes the place of every screen: pushed over this one, each sale would leave
    // its dashboard, cart and completion screen alive below, all redrawn at every change of the cart.
    replaceAllScreens<ScreenId::DashBoard>(context().navigator, {.reload = false});
}

} // namespace tovira
