#include "transfer/DeviceLink.h"

#include <afxwin.h>

#include <pieceif.h>

int deviceConnect()
{
    if (ismInit() == 0) {
        return 0;
    }
    AfxMessageBox("P/ECEに接続できません。", MB_ICONWARNING);
    return -1;
}

int deviceWriteFile(const char* deviceName, const char* localPath, const std::function<void()>& beforeReport)
{
    const int result = ismPFFSWrite(deviceName, localPath);
    if (result == 0) {
        return 0;
    }
    const char* text;
    switch (result) {
    case ISM_ERR_NOSPACE:
        text = "容量が一杯でファイルを書き込めません。";
        break;
    case ISM_ERR_DIRFULL:
        text = "ディレクトリが一杯でファイルを書き込めません。";
        break;
    case ISM_ERR_BADNAME:
        text = "ファイル名が不正です。";
        break;
    default:
        text = "ファイルの書き込みに失敗しました。";
        break;
    }
    if (beforeReport) {
        beforeReport();
    }
    AfxMessageBox(text, MB_ICONWARNING);
    return -1;
}
