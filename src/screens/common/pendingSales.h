#pragma once
#include <QCoroTask>

class QObject;

namespace tovira {

struct AppContext;

// Settles the sales the journal still has as "sending" (the program stopped, or the connection
// broke, before their answer came): each is looked up among the day's checks and the cashier is told
// whether its check was issued. Entries that cannot be looked up stay on the list of what is open;
// settled sales and card requests older than two days are dropped, open ones never. Run at start-up,
// before a new sale is taken.
QCoro::Task<> settlePendingSales(AppContext &context, QObject *screen);

} // namespace tovira
