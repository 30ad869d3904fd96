// The program's own texts that the copy tests expect, as the copies show
// them.
#pragma once

namespace transfertest {

// The title while the device library connects, for both copies.
const char kConnecting[] = "P/ECEに接続中...";
// The title while the archive goes to the handheld.
const char kSending[] = "圧縮ファイルをコピー中...";

} // namespace transfertest
