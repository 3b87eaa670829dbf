/*
 * Reads the signed-in user, goods, categories and customers from the back office into the shared
 * state. Each loader notes the sign-out count, suspends on its request, then compares the count
 * again before it writes to `config`. The result goes back to the caller with its reason, stripped
 * of the data where only success matters.
 */
#include "catalogue/catalogueLoader.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "config/config.h"

namespace tovira {

namespace {

QString signedOutReason() {
    return QStringLiteral("the cashier signed out while it was loading");
}

template <typename T> Outcome<void> outcomeOf(const Outcome<T> &result) {
    return {.done = result.has_value(), .reason = result.reason};
}

// An answer that arrives after the cashier signed out is not stored: the next cashier's state
// would get the last one's user or goods.
template <typename T> bool signedOutMeanwhile(Outcome<T> &answer, const Config &config, quint64 signOuts) {
    if (config.signOuts() == signOuts)
        return false;
    // Overwriting the answer empties it, so callers run this check before testing the answer
    // itself.
    answer = Outcome<T>::failed(signedOutReason());
    return true;
}

} // namespace

QCoro::Task<Outcome<User>> loadUser(ToviraAPI &api, Config &config) {
    // Read before the co_await: taken afterwards, the count would match even if the cashier had
    // left during the wait.
    const quint64 signOuts = config.signOuts();
    Outcome<User> user = co_await api.getUser();
    if (!signedOutMeanwhile(user, config, signOuts) && user)
        config.applyUser(*user);
    co_return user;
}

QCoro::Task<Outcome<void>> loadProducts(ToviraAPI &api, Settings settings, Config &config) {
    const quint64 signOuts = config.signOuts();
    Outcome<ProductCatalogue> catalogue = co_await getProductCatalogue(api, std::move(settings));
    // Moving the goods out leaves the outcome holding a value, so outcomeOf still reports success,
    // also for an empty catalogue that the cache turned down.
    if (!signedOutMeanwhile(catalogue, config, signOuts) && catalogue)
        replaceProductCache(config, std::move(*catalogue));
    co_return outcomeOf(catalogue);
}

QCoro::Task<Outcome<void>> loadCategories(ToviraAPI &api, Config &config) {
    const quint64 signOuts = config.signOuts();
    Outcome<Categories> answer = co_await getcategories(api);
    // Returns early because the line below writes on failure too, and would clear the next
    // cashier's categories.
    if (signedOutMeanwhile(answer, config, signOuts))
        co_return outcomeOf(answer);
    config.catalogue.replaceCategories(answer ? answer->data : QList<Category>());
    co_return outcomeOf(answer);
}

QCoro::Task<Outcome<void>> loadCustomers(ToviraAPI &api, Config &config) {
    const quint64 signOuts = config.signOuts();
    Outcome<Customers> customers = co_await getCustomers(api);
    if (!signedOutMeanwhile(customers, config, signOuts) && customers)
        config.catalogue.putCustomers(customers->data);
    co_return outcomeOf(customers);
}

} // namespace tovira
