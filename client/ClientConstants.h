#pragma once

#include <QtGlobal>

// Names and settings the client's host shares between its parts.
namespace client {

// Dynamic properties: the module's name on every plug-in instance, and on everything
// the host creates or opens for a module.
inline constexpr char kModuleNameProperty[] = "moduleName";
inline constexpr char kModuleProperty[] = "module";

inline constexpr char kProfileOption[] = "--profile=";
inline constexpr char kDefaultProfile[] = "default";
inline constexpr char kModulesDir[] = "modules";
inline constexpr char kModulePrefix[] = "plug_";

inline constexpr char kSessionModule[] = "base_session";
inline constexpr char kTransportModule[] = "base_transport";
inline constexpr char kUpgradeModule[] = "base_upgrade";
inline constexpr char kTableExportModule[] = "base_tableexport";

// Modules listed only under extra conditions.
inline constexpr char kReportSheetsModule[] = "plug_reportsheets";
inline constexpr char kRawDataModule[] = "plug_rawdata";
inline constexpr char kProfileModule[] = "plug_profile";
inline constexpr const char* kDiagnosticsModules[] = {"plug_rawreadings", "plug_sessionmap", "plug_sqlconsole",
                                                      "plug_apilog", "plug_speedtest"};
inline constexpr int kRawDataMaxType = 129;
inline constexpr int kDiagnosticsMaxType = 2;
inline constexpr int kSystemWideMaxType = 4;

// Settings of the build (see client/CMakeLists.txt).
inline constexpr char kReferenceServer[] = TALVIX_SERVER_HOST;
inline constexpr qint64 kReportCompanyId = TALVIX_REPORT_COMPANY_ID;
inline constexpr char kReportCompanyName[] = TALVIX_REPORT_COMPANY_NAME;
inline constexpr char kRootLogin[] = TALVIX_ROOT_LOGIN;

// The login command.
inline constexpr char kLoginScript[] = "client.cgi";
inline constexpr char kLastLoginKey[] = "login/lastlogin";

} // namespace client
