#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "config/saleMap.h"
#include "models/check.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The completion screen after the back office issued the check: the amount paid, the change handed
// back, the check's QR code and web page, the receipt, and the way to the next sale. A sale or refund
// with a cash part opens the cash drawer as the screen opens (when the till has one); a cashless one
// never does.
class CompleteActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString paidText READ paidText CONSTANT)
    Q_PROPERTY(QString changeText READ changeText CONSTANT)
    Q_PROPERTY(QString qrSource READ qrSource CONSTANT)
    Q_PROPERTY(bool canPrint READ canPrint CONSTANT)
    Q_PROPERTY(bool printing READ printing NOTIFY changed)
public:
    CompleteActivityState(AppContext &context, const CompleteArgs &args, QObject *parent = nullptr);

    // "Сплачено" and the total with the currency label, one under the other.
    QString paidText() const;
    // "Решта\n " and the change when the sale handed some back, else "".
    QString changeText() const;
    // The check's QR code as a PNG data address, or "" when it has none that reads as a picture.
    QString qrSource() const { return m_qrSource; }
    // A receipt printer is set up (the build's printer, or the device's "printBinded").
    bool canPrint() const;
    bool printing() const { return m_printing; }

    const CompleteArgs &args() const { return m_args; }

    // "Переглянути чек": the check's web page in the browser; nothing without one.
    Q_INVOKABLE void viewCheck();
    // The printer button: the receipt through the receipt seam, one run at a time; without a
    // printer set up on this till, the dialog "Принтер" says so.
    Q_INVOKABLE void printReceipt();
    // "Новий чек": the next sale on a fresh dashboard that does not load again.
    Q_INVOKABLE void newCheck();

    // Whether the check moved cash: a cash payment ("pay_code" 0) of more than nothing.
    static bool movesCash(const Check &check);

private:
    QCoro::Task<> print();
    QCoro::Task<> openDrawerForCash();

    CompleteArgs m_args;
    QString m_qrSource;
    bool m_printing = false;
};

// The picture of a Base64 PNG as a data address; "" when it is empty or not a picture.
QString pngDataUrl(const QString &base64);

} // namespace tovira
