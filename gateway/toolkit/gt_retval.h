#pragma once
// The result of every e-prefixed operation of the toolkit.
enum GT_RETVAL { GT_SUCCESS = 0, GT_NOTHING_DONE = 1, GT_FAILURE = 2 };
