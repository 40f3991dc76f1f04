// The commands of the ombrina tool; each returns the process exit code.
#pragma once

int RunConvert(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunLenses(int argc, char** argv);
int RunLens(int argc, char** argv);
int RunView(int argc, char** argv);

void PrintUsage();
void PrintConvertUsage();
