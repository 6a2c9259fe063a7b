// Linked with every object of one core layer and only the layers below it:
// the program links only when that layer needs nothing from a layer above.
int main() { return 0; }
