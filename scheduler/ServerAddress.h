#pragma once

#include <QString>

// The server address of talvix.cfg as the scheduler uses it: "https://" in front of an
// address longer than 7 characters that has no "http://" or "https://", and a final "/".
QString normalisedServerUrl(const QString &url);
