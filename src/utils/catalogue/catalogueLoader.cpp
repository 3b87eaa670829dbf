#include "catalogueLoader.h"

#include "catalogueOperations.h"
#include "config.h"
#include "toviraApi.h"

namespace tovira {

QCoro::Task<std::optional<User>> loadUser(ToviraAPI &api, Config &config) {
    std::optional<User> user = co_await api.getUser();
    if (user)
        config.applyUser(*user);
    co_return user;
}

QCoro::Task<bool> loadProducts(ToviraAPI &api, Settings settings, Config &config) {
    std::optional<ProductCatalogue> catalogue = co_await getProductCatalogue(api, std::move(settings));
    if (!catalogue)
        co_return false;
    replaceProductCache(config, std::move(*catalogue));
    co_return true;
}

QCoro::Task<bool> loadCategories(ToviraAPI &api, Config &config) {
    std::optional<Categories> answer = co_await getcategories(api);
    config.catalogue.replaceCategories(answer ? std::move(answer->data) : QList<Category>());
    co_return answer.has_value();
}

QCoro::Task<bool> loadCustomers(ToviraAPI &api, Config &config) {
    std::optional<Customers> customers = co_await getCustomers(api);
    if (!customers)
        co_return false;
    config.catalogue.putCustomers(std::move(customers->data));
    co_return true;
}

} // namespace tovira
