#pragma once

namespace tovira {

struct AppContext;

// Signs the cashier out on this device, in this order: the back-office client takes its key again from
// the preference "authKey"; the preferences are emptied but for that key; the session, the catalogue and
// customer caches and the sale are cleared; the sign-in screen replaces every screen; the back office
// is told, without waiting for its answer. The sale journal is left alone (see signOut.cpp).
void signOut(AppContext &context);

} // namespace tovira
