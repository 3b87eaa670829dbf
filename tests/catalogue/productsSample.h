#pragma once
#include <QByteArray>
#include <QtGlobal>

// Generated catalogues in the back office's own answer form, for tests and benchmarks.
namespace tovira::sample {

// A "catalog/catalog" answer with `count` goods of a Ukrainian supermarket: every key the back
// office sends, realistic names, prices, stock, units, barcodes and some pictures. The same seed
// gives the same bytes.
QByteArray catalogueAnswer(int count, quint32 seed);

} // namespace tovira::sample
