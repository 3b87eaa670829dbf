#pragma once
#include "api/outcome.h"
#include "models/account.h"
#include "settings/settings.h"

#include <QCoroTask>

namespace tovira {

class Config;
class ToviraAPI;

// The loads that fill the shared state once a cashier is in. Each asks the back office once and
// stores what came into `config`; a failure comes with its reason. The dashboard runs them with its
// network checks and dialogs; the screen tour runs them as they are. The client and the state must
// outlive the loads. An answer that arrives after a sign-out is dropped and reported as a failure.

// The signed-in user: session information, payment types, units and tax groups.
QCoro::Task<Outcome<User>> loadUser(ToviraAPI &api, Config &config);

// The goods, decoded off the UI thread, with their search index. An empty answer is taken for a
// hiccup of the back office: the goods already cached stay.
QCoro::Task<Outcome<void>> loadProducts(ToviraAPI &api, Settings settings, Config &config);

// The categories; after a failure only "Всі" is left, so every good still shows.
QCoro::Task<Outcome<void>> loadCategories(ToviraAPI &api, Config &config);

// The customers, added to those cached (a customer with the same id is replaced).
QCoro::Task<Outcome<void>> loadCustomers(ToviraAPI &api, Config &config);

} // namespace tovira
