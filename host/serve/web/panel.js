// The live panel page (in progress).
