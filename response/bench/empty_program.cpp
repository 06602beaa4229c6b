// A program that does nothing, linked as the solver is: the cost of
// starting a process, against which a short run of the solver is judged.
int main() { return 0; }
