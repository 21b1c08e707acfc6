#pragma once

// The one way the records reach SQLite: SQLCipher's build of it, with the
// key calls declared. The plain system SQLite must never be picked up instead.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>
