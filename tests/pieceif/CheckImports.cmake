# Checks that pieceif.dll imports nothing that Windows XP SP3 lacks: the
# library is also for users who keep such a machine for the handheld's USB
# driver, and XP's loader refuses a DLL with an import it cannot find.
#   cmake -DOBJDUMP=... -DDLL=... -P CheckImports.cmake
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
# Calls that the system libraries gained with Vista or later, and that a
# compiler's runtime or this code could come to import.
set(later
  GetTickCount64 GetSystemTimePreciseAsFileTime
  GetFileInformationByHandleEx SetFileInformationByHandle
  GetFinalPathNameByHandleA GetFinalPathNameByHandleW
  CreateSymbolicLinkA CreateSymbolicLinkW CreateFile2 CopyFile2
  InitializeCriticalSectionEx InitializeConditionVariable
  SleepConditionVariableCS SleepConditionVariableSRW
  WakeConditionVariable WakeAllConditionVariable
  InitializeSRWLock AcquireSRWLockExclusive AcquireSRWLockShared
  ReleaseSRWLockExclusive ReleaseSRWLockShared
  TryAcquireSRWLockExclusive TryAcquireSRWLockShared
  InitOnceExecuteOnce InitOnceBeginInitialize InitOnceComplete
  CreateEventExA CreateEventExW CreateMutexExA CreateMutexExW
  CreateSemaphoreExA CreateSemaphoreExW
  FlsAlloc FlsFree FlsGetValue FlsSetValue
  CompareStringEx CompareStringOrdinal LCMapStringEx GetLocaleInfoEx
  QueryFullProcessImageNameA QueryFullProcessImageNameW
  CancelIoEx GetQueuedCompletionStatusEx GetCurrentProcessorNumber
  RegGetValueA RegGetValueW)
# The import table's rows: "<address> <hint> <name>".
string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z0-9_]+" rows "${dump}")
set(found "")
foreach(r IN LISTS rows)
  string(REGEX REPLACE ".*[ \t]" "" name "${r}")
  if(name IN_LIST later)
    list(APPEND found ${name})
  endif()
endforeach()
if(NOT rows)
  message(FATAL_ERROR "no import table found in ${DLL}")
endif()
if(found)
  message(FATAL_ERROR "${DLL} imports what Windows XP SP3 lacks: ${found}")
endif()
