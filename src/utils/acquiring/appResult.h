#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace tovira {

// What an acquiring app's result, called back by the host with one JSON text, asks the till to do.
struct AppOutcome {
    enum class Kind {
        Paid,       // the card is paid: fetch the check
        BindDevice, // bind `deviceId` at the back office, then pay with its connection token
        Refused,    // nothing was paid: show `title` and `text`
        Unreadable, // the app's word is lost, not necessarily the payment: ask the back office,
                    // and show `title` and `text` when it knows of no payment
    };
    Kind kind = Kind::Refused;
    QString title;
    QString text;
    QString deviceId;

    friend bool operator==(const AppOutcome &, const AppOutcome &) = default;
};

// Reads the argument of one of the host's result calls ("terminalActivityResult",
// "checkTapXPhoneResult", "paymentTapXPhoneResult"); nothing for any other method. A device check
// takes no card, so what cannot be read there is a refusal.
std::optional<AppOutcome> readAppResult(QStringView method, const QString &argument);

} // namespace tovira
