// Resource identifiers, shared by the dialog template and the code.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_MAIN      102
#define IDM_ABOUT     101

#define IDC_FOLDER      1000
#define IDC_BROWSE      1001
#define IDC_THREADLIST  1002
#define IDC_REFRESH     1003
#define IDC_SELECTALL   1004
#define IDC_DESELECTALL 1005
#define IDC_COPY        1006
#define IDC_ZIPCOPY     1007
#define IDC_ZIPNAME     1008

#ifndef ID_APP_EXIT
#define ID_APP_EXIT 57665
#endif
