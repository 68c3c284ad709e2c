// The roomweb shared library: the subsystems it is made of are linked in whole.
