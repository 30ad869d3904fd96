/*
 * Turns the handheld library's result codes into a warning in the user's words and a plain 0 or
 * -1, connecting first and then writing file by file.
 */
#include "transfer/DeviceLink.h"

#include "transfer/Warning.h"

#include <pieceif.h>

int deviceConnect(OperationView& view)
{
    if (ismInit() == 0) {
        return 0;
    }
    return warnAndFail(view, "P/ECEに接続できません。");
}

int deviceWriteFile(OperationView& view, const char* deviceName, const char* localPath)
{
    const int result = ismPFFSWrite(deviceName, localPath);
    if (result == 0) {
        return 0;
    }
    const char* text;
    // The code picks only the wording: a full device and a bad name both return -1, so callers
    // cannot tell them apart.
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
    return warnAndFail(view, text);
}
