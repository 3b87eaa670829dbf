#pragma once

namespace tovira::backoffice {

class Database;

// The schema version the database is at (0 for a database created just now).
int schemaVersion(const Database &db);

// Brings the database to the newest schema, one migration per transaction.
void migrate(const Database &db);

} // namespace tovira::backoffice
