// Whether a file is an ELF shared object this process can load, checked before the dynamic
// loader maps it: the loader trusts the headers it reads and crashes on a file cut short.
#pragma once

#include <string>

// True when the file at path is a complete ELF shared object for this process: the ELF
// magic, the class, byte order and machine of this process, type ET_DYN, the program and
// section header tables inside the file, and the file range of every loadable segment inside
// it. False with what is wrong in problem otherwise (also when the file cannot be read).
bool CheckSharedObject(const std::string& path, std::string& problem);
