#pragma once
#include "account.h"
#include "settings.h"

#include <QCoroTask>
#include <optional>

namespace tovira {

class Config;
class ToviraAPI;

// The loads that fill the shared state once a cashier is in. Each asks the back office once and
// stores what came into `config`; the reason of a failure is in ToviraAPI::err(). The dashboard runs
// them with its network checks and dialogs; the screen tour runs them as they are. The client and
// the state must outlive the loads.

// The signed-in user: session information, payment types, units and tax groups.
QCoro::Task<std::optional<User>> loadUser(ToviraAPI &api, Config &config);

// The goods, decoded off the UI thread, with their search index. An empty answer is taken for a
// hiccup of the back office: the goods already cached stay. False when the request failed.
QCoro::Task<bool> loadProducts(ToviraAPI &api, Settings settings, Config &config);

// The categories; after a failure only "Всі" is left, so every good still shows.
QCoro::Task<bool> loadCategories(ToviraAPI &api, Config &config);

// The customers, added to those cached (a customer with the same id is replaced).
QCoro::Task<bool> loadCustomers(ToviraAPI &api, Config &config);

} // namespace tovira
