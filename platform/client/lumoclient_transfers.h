// The demonstration's part about the page service "Utility" moving files and pictures.
#pragma once

class QObject;

// A page of the entry whose root object is `lumo` downloads, uploads, captures and cuts
// pictures through "Utility"; the client answers as its services would.
void walkTransfers(QObject* lumo);
