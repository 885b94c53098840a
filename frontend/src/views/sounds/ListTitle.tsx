export default function ListTitle({ title }: { title: string }) {
  return (
    <header className="view-head">
      <h1>{title}</h1>
    </header>
  );
}
