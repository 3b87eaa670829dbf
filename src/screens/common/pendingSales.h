#pragma once
#include <QCoroTask>

class QObject;

namespace tovira {

struct AppContext;

// Settles the sales the journal still has as "sending" (the program stopped, or the connection
// broke, before their answer came): each is looked up among the day's checks and the cashier is told
// whether its check was issued. Entries that cannot be looked up stay for the next start; settled
// ones older than two days are dropped. Run at start-up, before a new sale is taken.
QCoro::Task<> settlePendingSales(AppContext &context, QObject *screen);

} // namespace tovira
