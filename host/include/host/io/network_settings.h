// Settings of the network clients, read at each call so that a process can change them.
#pragma once

#include "host/core/ge_string.h"

// The update server: its host name with an optional ":port", as it follows "https://". The
// environment variable CORVELLA_UPDATE_SERVER, when set (even to nothing), replaces the build's
// value, the CMake cache variable of the same name (empty by default). Empty: there is no
// server: an address made with it has no host, and a client has to refuse it itself, since
// libcurl reads "https:///php/x" as the host "php" and looks that name up.
String GetUpdateServer();

// The PEM file of the certificate authorities that every HTTPS client of the process trusts in
// place of the system's bundle: the environment variable CORVELLA_CA_FILE. Empty (or unset):
// the system's bundle. Peer and name verification stay on either way.
String GetCaFile();
