// The client's proxy set-up for CEF.
#pragma once
