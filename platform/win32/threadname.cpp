// SetThreadDescription and GetThreadDescription exist from Windows 10 1607 on (and in
// newer Wine): looked up at run time, so that older systems still load the plug-in.
#include "platform/threadname.h"

#include <windows.h>

namespace cadora::platform {

namespace {

using SetDescription = HRESULT (WINAPI*) (HANDLE, PCWSTR);
using GetDescription = HRESULT (WINAPI*) (HANDLE, PWSTR*);

FARPROC kernelFunction (const char* name)
{
	HMODULE kernel = GetModuleHandleW (L"kernel32.dll");
	return kernel ? GetProcAddress (kernel, name) : nullptr;
}

} // namespace

void nameThisThread (const std::string& name)
{
	auto set =
	    reinterpret_cast<SetDescription> (reinterpret_cast<void*> (kernelFunction ("SetThreadDescription")));
	if (!set)
		return;
	const std::string cut = name.substr (0, 15);
	std::wstring wide (cut.begin (), cut.end ()); // the names are ASCII
	set (GetCurrentThread (), wide.c_str ());
}

std::string thisThreadName ()
{
	auto get =
	    reinterpret_cast<GetDescription> (reinterpret_cast<void*> (kernelFunction ("GetThreadDescription")));
	PWSTR text = nullptr;
	if (!get || FAILED (get (GetCurrentThread (), &text)) || !text)
		return {};
	std::string name;
	for (const wchar_t* p = text; *p; ++p)
		name += *p < 128 ? static_cast<char> (*p) : '?';
	LocalFree (text);
	return name;
}

} // namespace cadora::platform
