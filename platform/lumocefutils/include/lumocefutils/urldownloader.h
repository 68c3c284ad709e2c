// The client's URL downloader.
#pragma once
