// Platform error codes and their texts.
#pragma once

#include <string>
#include <system_error>

namespace sr::platform {

// The platform's own message for a platform error code, UTF-8; empty when it has none.
std::string ErrorText(int code);

// Platform codes the engine needs to recognise or report.
int ErrorAlreadyExists();
int ErrorFileNotFound();
int ErrorNotEnoughMemory();
// True for a system code that says the file, or a folder on its way, is not there.
bool IsNotFound(int code);
// True for a system code that says nothing can be written on the drive.
bool IsReadOnlyDrive(int code);
// True for a system code that says the permissions (or an attribute that forbids
// any change) refuse it. Never on Windows, where a folder in use is refused with
// the same code as one the permissions protect.
bool IsPermissionDenied(int code);
// True for a system code that says the drive is full.
bool IsDiskFull(int code);

} // namespace sr::platform
