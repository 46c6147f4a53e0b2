RESULT=%result%
AUTH=%auth%
