#pragma once
#include <QByteArray>
#include <QtGlobal>

// Generated history lists in the back office's own answer form, for tests and benchmarks.
namespace tovira::sample {

// A "check/get_checks" answer with `count` checks of a Ukrainian shop's day: every key the back
// office sends for a check of the list, in its own order, sales and refunds, fiscal and non-fiscal
// checks, customers on some, and the payments as the JSON text the back office keeps them in. The
// same seed gives the same bytes.
QByteArray salesAnswer(int count, quint32 seed);

} // namespace tovira::sample
