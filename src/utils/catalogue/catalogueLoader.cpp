#include "catalogue/catalogueLoader.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueOperations.h"
#include "config/config.h"

namespace tovira {

namespace {

template <typename T> Outcome<void> outcomeOf(const Outcome<T> &result) {
    return {.done = result.has_value(), .reason = result.reason};
}

} // namespace

QCoro::Task<Outcome<User>> loadUser(ToviraAPI &api, Config &config) {
    Outcome<User> user = co_await api.getUser();
    if (user)
        config.applyUser(*user);
    co_return user;
}

QCoro::Task<Outcome<void>> loadProducts(ToviraAPI &api, Settings settings, Config &config) {
    Outcome<ProductCatalogue> catalogue = co_await getProductCatalogue(api, std::move(settings));
    if (catalogue)
        replaceProductCache(config, std::move(*catalogue));
    co_return outcomeOf(catalogue);
}

QCoro::Task<Outcome<void>> loadCategories(ToviraAPI &api, Config &config) {
    Outcome<Categories> answer = co_await getcategories(api);
    config.catalogue.replaceCategories(answer ? answer->data : QList<Category>());
    co_return outcomeOf(answer);
}

QCoro::Task<Outcome<void>> loadCustomers(ToviraAPI &api, Config &config) {
    Outcome<Customers> customers = co_await getCustomers(api);
    if (customers)
        config.catalogue.putCustomers(customers->data);
    co_return outcomeOf(customers);
}

} // namespace tovira
