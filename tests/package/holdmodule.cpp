// Holds a module loaded the way a host holds a plug-in it runs: loads the file named first
// with LoadLibraryW, writes "loaded" into the file named second, then waits until it is
// ended (at most the seconds given third, 120 by default). Exits with 1 when the module
// does not load. The installer tests use it to keep the installed plug-in in use.
//   holdmodule MODULE READY_FILE [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain (int argc, wchar_t** argv)
{
	if (argc < 3)
	{
		std::fprintf (stderr, "usage: holdmodule MODULE READY_FILE [SECONDS]\n");
		return 2;
	}
	HMODULE module = LoadLibraryW (argv[1]);
	if (!module)
	{
		std::fprintf (stderr, "holdmodule: LoadLibraryW failed, error %lu\n", GetLastError ());
		return 1;
	}
	const DWORD seconds = argc > 3 ? static_cast<DWORD> (std::wcstoul (argv[3], nullptr, 10)) : 120;
	FILE* ready = _wfopen (argv[2], L"w");
	if (!ready)
		return 1;
	std::fputs ("loaded\n", ready);
	std::fclose (ready);
	Sleep (seconds * 1000);
	FreeLibrary (module);
	return 0;
}
