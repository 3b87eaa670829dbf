#pragma once
#include <QString>

namespace tovira {

// Display name of a check's or shift event's operation type as the back office sends it
// ("Продажа" -> "Продаж", "open" -> "Відкриття зміни"); an unknown type is shown as it came.
QString operationTypeName(const QString &type);

} // namespace tovira
