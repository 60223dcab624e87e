/*
 * Defines the forwarded-argument string the header declares; it starts empty.
 */
#include "forwarded_args.h"

std::wstring ForwardedArgs;
