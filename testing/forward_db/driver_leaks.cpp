// Compiled into each program that links the data source fixture: the SQLite ODBC driver keeps
// what it read of its settings at each connect and never frees it, and psqlODBC loses a little
// on a connect the server refuses. Full stacks let the
// suppression find the driver, which stays loaded (DontDLClose) so that its frames are named.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libsqlite3odbc.so\nleak:psqlodbca.so\n"; }
