// Identifiers of the test dialog, shared by its template and the tests.
#pragma once

#define IDD_FWTEST   200
#define IDC_FW_RUN   1100
#define IDC_FW_OTHER 1101
#define IDC_FW_LIST  1102
#define IDC_FW_EDIT  1103
#define IDC_FW_PLAIN 1104

#ifndef ID_APP_EXIT
#define ID_APP_EXIT 57665
#endif
