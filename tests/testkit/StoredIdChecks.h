#pragma once

namespace talvix {
namespace test {

class FormDriver;
class StandinServer;
class UserLog;

// The list's current row is a record without a stored id (0): Edit and Delete stay off
// and, even pressed anyway, open no editor and send no request. Fails the running test
// through QTest's macros.
void verifyRowWithoutStoredIdInert(FormDriver& driver, const StandinServer& server, UserLog& log);

} // namespace test
} // namespace talvix
