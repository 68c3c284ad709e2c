// The demonstration's part about the page service "Utility" with local files and client
// commands.
#pragma once

class QObject;

// A page of the entry whose root object is `lumo` writes and reads a file in the
// application-data folder beside a write that climbs out of it, reads the test INI file,
// and opens a link with the account jump beside a "file:" link that is refused.
void walkUtilityFiles(QObject* lumo);
